// The entries of the address list as a Qt table model: a thin view of an EntryTable,
// which holds the rows and their states.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string>

#include "mainwindow/entry_table.h"

namespace Window {

// The address bytes as the window shows them: UTF-8 when they are valid UTF-8, else
// Latin-1.
QString DisplayText(const std::string& bytes);

class EntriesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kNumber, kAddress, kState, kLocalFile, kColumns };

  explicit EntriesModel(const EntryTable& table, QObject* parent = nullptr);

  // The table was read afresh.
  void Reset();
  // One row of the table changed.
  void RowChanged(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QVariant Display(const EntryRow& row, int column) const;

  const EntryTable& table_;
};

}  // namespace Window
