# Front door of the build: `make test` installs what is missing, builds and runs every test.
BUILD_DIR := build
JOBS := $(shell nproc)
# Per test; generous, since some tests wait out swap-file and process time-outs.
TEST_TIMEOUT := 300

.PHONY: test build configure deps bench clean demo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j$(JOBS) --timeout $(TEST_TIMEOUT)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

deps:
	scripts/install-deps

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
# of its own under $(BUILD_DIR)/demo-run.
demo: build
	demo/run $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
