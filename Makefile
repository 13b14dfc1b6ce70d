# Front door of the build: `make test` installs what is missing, builds and runs every
# test, then builds and runs them all again under AddressSanitizer and
# UndefinedBehaviorSanitizer. `make fuzz` builds the fuzz targets and runs each.
BUILD_DIR := build
SANITIZE_BUILD_DIR := build-asan
FUZZ_BUILD_DIR := build-fuzz
JOBS := $(shell nproc)
# Per test; generous, since some tests wait out swap-file and process time-outs.
TEST_TIMEOUT := 300
# How long each fuzz target runs.
FUZZ_SECONDS ?= 60

CTEST := ctest --output-on-failure --no-tests=error -j$(JOBS) --timeout $(TEST_TIMEOUT)
# Any finding ends the program that made it, and so fails its test.
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: test test-plain test-sanitized check-format build build-sanitized configure configure-sanitized \
  deps bench clean demo fuzz fuzz-build

# The format check and the plain tests run first: when they fail, the sanitized build
# is not waited for.
test: check-format test-plain test-sanitized

check-format: deps
	scripts/check-format

test-plain: build
	cd $(BUILD_DIR) && $(CTEST)

test-sanitized: build-sanitized
	cd $(SANITIZE_BUILD_DIR) && $(SANITIZER_ENV) $(CTEST)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

CONFIGURE := cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps
	$(CONFIGURE)

# The benchmarks are not run under the sanitizers, so they are not built there.
build-sanitized: configure-sanitized
	$(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD_DIR) -j$(JOBS)

configure-sanitized: deps
	cmake -S . -B $(SANITIZE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZEL_SANITIZE=ON -DTARNWICK_BUILD_BENCH=OFF

# Fuzzing needs clang's libFuzzer; only the fuzz targets and what they link are built.
fuzz-build: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZEL_FUZZ=ON -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD_DIR) --target fuzz_targets -j$(JOBS)

fuzz: fuzz-build
	fuzz/run $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(JOBS)

deps:
	@scripts/install-deps

# Runs every benchmark program that bench/ builds; a missed goal fails the target
# once all of them have run, so one miss hides no other figures.
bench: build
	@found=0; failed=0; \
	for program in $(BUILD_DIR)/bench/*; do \
	  if [ -f "$$program" ] && [ -x "$$program" ]; then found=1; echo "== $$program"; "$$program" || failed=1; fi; \
	done; \
	if [ "$$found" = 0 ]; then echo "no benchmark programs in $(BUILD_DIR)/bench" >&2; exit 1; fi; \
	exit $$failed

# Serves the bundled sample site on 127.0.0.1 and indexes it with tarnwick, in a drive
# of its own under $(BUILD_DIR)/demo-run. Only what the demo runs is built, quietly: the
# build's output goes to a log, shown when the build fails.
DEMO_TARGETS := tarnwick tarnwick_window demo_server
DEMO_BUILD_LOG := $(BUILD_DIR)/demo-build.log

demo: deps
	@mkdir -p $(BUILD_DIR)
	@echo "== Building tarnwick, its window module and the demo's web server (log: $(DEMO_BUILD_LOG))"
	@{ $(CONFIGURE) && cmake --build $(BUILD_DIR) -j$(JOBS) --target $(DEMO_TARGETS); } \
	  >$(DEMO_BUILD_LOG) 2>&1 || { cat $(DEMO_BUILD_LOG); echo "demo: the build failed" >&2; exit 1; }
	@demo/run $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(FUZZ_BUILD_DIR)
