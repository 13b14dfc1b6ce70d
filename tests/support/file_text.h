// What tests read back: a file's bytes, a staged file's, the bodies staged in a folder,
// and the lines of a program's output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/staged_file.h"

namespace testing_support {

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a staged file holds so far.
inline std::string StagedContent(platform::StagedFile& staged) {
  std::string content;
  char block[4096];
  int64_t read = 0;
  while ((read = staged.ReadSome(static_cast<int64_t>(content.size()), block, sizeof block)) > 0) {
    content.append(block, static_cast<size_t>(read));
  }
  return content;
}

// Bodies staged in a host folder: the hidden files there, and this process's files
// without a name, which a test keeps to one folder.
inline size_t StagedBodiesIn(const std::string& hostFolder) {
  size_t hidden = 0;
  for (const auto& entry : std::filesystem::directory_iterator(hostFolder)) {
    hidden += entry.path().filename().string().front() == '.';
  }
  return hidden + static_cast<size_t>(platform::StagedFile::OpenUnnamedCount());
}

// The lines of text, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testing_support
