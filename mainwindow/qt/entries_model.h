// The entries of the address list as a Qt table model: a thin view of an EntryTable,
// which holds the rows and their states, in the order and choice of ShownEntries.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string>

#include "mainwindow/entry_table.h"
#include "mainwindow/shown_entries.h"

namespace Window {

// The address bytes as the window shows them: UTF-8 when they are valid UTF-8, else
// Latin-1.
QString DisplayText(const std::string& bytes);

class EntriesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The snippet of a search's match stands in kMatch.
  enum Column { kNumber, kTitle, kAddress, kState, kLocalFile, kMatch, kColumns };
  // The snippet of kMatch as HTML, its matched words in bold.
  static constexpr int kSnippetHtmlRole = Qt::UserRole;

  EntriesModel(const EntryTable& table, const ShownEntries& shown, QObject* parent = nullptr);

  // The table was read afresh, or other entries are shown.
  void Reset();
  // One row of the table changed; it may not be shown.
  void RowChanged(int tableRow);
  // The titles were read afresh.
  void TitlesChanged();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QVariant Display(int shownRow, int column) const;

  const EntryTable& table_;
  const ShownEntries& shown_;
};

}  // namespace Window
