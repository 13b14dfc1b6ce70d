/*
 * Reads and writes the encoded geometry as one setting under kProject, passing the text on
 * unchanged.
 */
#include "mainwindow/window_geometry.h"

#include "mainwindow/indexer.h"
#include "project/org.h"

namespace Window {

std::string SavedGeometry() { return Org::GetSetting(kProject, kGeometrySetting); }

void SaveGeometry(const std::string& encoded) { Org::PutSetting(kProject, kGeometrySetting, encoded); }

}  // namespace Window
