/*
 * Answers the table view from an EntryTable and a ShownEntries that it only refers to, so both
 * must outlive it. The view's rows are shown rows; ShownEntries turns them into table rows and
 * back, and Display picks the text of a column. As the model keeps no copy, whoever changes the
 * table or the choice of rows must then call Reset, RowChanged or TitlesChanged, or the view goes
 * on showing the old state.
 */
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

// Latin-1 has a character for each byte value, so no text is lost: a lone byte 0xE9 is not valid
// UTF-8 and comes out as é.
QString DisplayText(const std::string& bytes) {
  auto size = static_cast<qsizetype>(bytes.size());
  return IsUtf8(bytes) ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

EntriesModel::EntriesModel(const EntryTable& table, const ShownEntries& shown, QObject* parent)
    : QAbstractTableModel(parent), table_(table), shown_(shown) {}

// The rows live elsewhere and have changed already, so nothing stands between begin and end; the
// view drops its selection and asks for everything again.
void EntriesModel::Reset() {
  beginResetModel();
  endResetModel();
}

void EntriesModel::RowChanged(int tableRow) {
  int row = shown_.ShownRow(tableRow);
  // An entry left out by a search has no row in the view to update.
  if (row < 0 || row >= rowCount()) return;
  // The whole row is announced, since a failed state colours each of its cells.
  emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void EntriesModel::TitlesChanged() {
  if (rowCount() > 0) emit dataChanged(index(0, kTitle), index(rowCount() - 1, kTitle));
}

// A table's cells have no children, so a valid parent has no rows.
int EntriesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_.size(); }

int EntriesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant EntriesModel::data(const QModelIndex& index, int role) const {
  int tableRow = shown_.TableRow(index.row());
  // Display looks up the table row without a check of its own, so a row that has none must be
  // turned away here.
  if (!index.isValid() || tableRow < 0) return {};
  bool failed = table_.rows()[tableRow].state == EntryState::kFailed;
  switch (role) {
    case Qt::DisplayRole:
      return Display(index.row(), index.column());
    case Qt::ToolTipRole:
      // The whole text of a cell that may be cut at the column's edge.
      if (index.column() == kNumber) return {};
      return Display(index.row(), index.column());
    case Qt::ForegroundRole:
      return failed ? QVariant(QBrush(kFailedText)) : QVariant();
    case Qt::BackgroundRole:
      return failed ? QVariant(QBrush(kFailedGround)) : QVariant();
    case kSnippetHtmlRole:
      return index.column() == kMatch ? QVariant(DisplayText(SnippetHtml(shown_.Snippet(index.row()))))
                                      : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == kNumber ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
      return {};
  }
}

QVariant EntriesModel::Display(int shownRow, int column) const {
  const EntryRow& row = table_.rows()[shown_.TableRow(shownRow)];
  switch (column) {
    case kNumber:
      return row.number;
    case kTitle:
      return DisplayText(row.title);
    case kAddress:
      return DisplayText(row.address);
    case kState:
      return DisplayText(StateText(row));
    case kLocalFile:
      return DisplayText(row.localFile);
    case kMatch:
      return DisplayText(SnippetText(shown_.Snippet(shownRow)));
    default:
      return {};
  }
}

QVariant EntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // In the order of Column, whose value is the index; a new column needs its title at the same
  // place.
  static const char* const kTitles[kColumns] = {"No.", "Title", "Address", "State", "Local file", "Match"};
  return section >= 0 && section < kColumns ? QVariant(tr(kTitles[section])) : QVariant();
}

}  // namespace Window
