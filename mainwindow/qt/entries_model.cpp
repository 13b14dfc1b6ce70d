#include "mainwindow/qt/entries_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "mainwindow/display_text.h"

namespace Window {

namespace {

// Failed rows stand out in dark red on a pale red ground, readable in light and dark
// palettes alike since both colours are set.
const QColor kFailedText(140, 0, 0);
const QColor kFailedGround(255, 226, 226);

}  // namespace

QString DisplayText(const std::string& bytes) {
  auto size = static_cast<qsizetype>(bytes.size());
  return IsUtf8(bytes) ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

EntriesModel::EntriesModel(const EntryTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

void EntriesModel::Reset() {
  beginResetModel();
  endResetModel();
}

void EntriesModel::RowChanged(int row) {
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

int EntriesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(table_.rows().size());
}

int EntriesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant EntriesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const EntryRow& row = table_.rows()[index.row()];
  bool failed = row.state == EntryState::kFailed;
  switch (role) {
    case Qt::DisplayRole:
      return Display(row, index.column());
    case Qt::ToolTipRole:
      // The whole text of a cell that may be cut at the column's edge.
      if (index.column() == kNumber) return {};
      return Display(row, index.column());
    case Qt::ForegroundRole:
      return failed ? QVariant(QBrush(kFailedText)) : QVariant();
    case Qt::BackgroundRole:
      return failed ? QVariant(QBrush(kFailedGround)) : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == kNumber ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
      return {};
  }
}

QVariant EntriesModel::Display(const EntryRow& row, int column) const {
  switch (column) {
    case kNumber:
      return row.number;
    case kAddress:
      return DisplayText(row.address);
    case kState:
      return DisplayText(StateText(row));
    case kLocalFile:
      return DisplayText(row.localFile);
    default:
      return {};
  }
}

QVariant EntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[kColumns] = {"No.", "Address", "State", "Local file"};
  return section >= 0 && section < kColumns ? QVariant(tr(kTitles[section])) : QVariant();
}

}  // namespace Window
