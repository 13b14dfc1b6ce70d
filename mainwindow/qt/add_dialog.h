// The dialog that adds many addresses at once, pasted or typed, and tells which it
// refused and why. It only shows; AddAddresses checks and appends.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Window {

class AddDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddDialog(QWidget* parent);

 signals:
  // Addresses were appended; listLength is the list's length now.
  void Added(int listLength);

 private:
  void AddClicked();

  QPlainTextEdit* addresses_ = nullptr;
  QLabel* outcome_ = nullptr;
  QPushButton* add_ = nullptr;
};

}  // namespace Window
