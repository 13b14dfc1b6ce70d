// Settings: the keys of the project databank "Settings".
#include "databank/data.h"
#include "project/org.h"

namespace Org {

namespace {
const char kSettings[] = "Settings";
}

void PutSetting(std::string project, std::string key, std::string value) {
  Data::Set(ProjectDatabankPath(project, kSettings), key, value);
}

std::string GetSetting(std::string project, std::string key) {
  return Data::Query(ProjectDatabankPath(project, kSettings), key);
}

}  // namespace Org
