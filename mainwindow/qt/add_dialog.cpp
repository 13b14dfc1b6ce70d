/*
 * Builds the box for the addresses, an outcome label hidden until there is something to report,
 * and the buttons; a click on Add hands the whole text to AddAddresses. Its answer decides what
 * follows: accepted addresses are announced through Added, and refused ones go back into the box
 * with their reasons below.
 */
#include "mainwindow/qt/add_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "mainwindow/address_check.h"
#include "mainwindow/qt/entries_model.h"

namespace Window {

AddDialog::AddDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("AddDialog");
  setWindowTitle(tr("Add addresses"));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(tr("Paste or type addresses, one a line or separated by commas.\n"
                             "Each must start with http:// or https://."),
                          this);
  layout->addWidget(hint);
  addresses_ = new QPlainTextEdit(this);
  addresses_->setObjectName("addresses");
  addresses_->setAccessibleName(tr("Addresses to add"));
  // Tab moves on to the next control instead of typing a tab, so the buttons can be reached by
  // keyboard.
  addresses_->setTabChangesFocus(true);
  hint->setBuddy(addresses_);
  layout->addWidget(addresses_);
  outcome_ = new QLabel(this);
  outcome_->setObjectName("outcome");
  outcome_->setAccessibleName(tr("Outcome"));
  outcome_->setWordWrap(true);
  outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  outcome_->hide();
  layout->addWidget(outcome_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  add_ = buttons->addButton(tr("&Add"), QDialogButtonBox::AcceptRole);
  add_->setObjectName("add");
  add_->setAccessibleName(tr("Add the addresses"));
  add_->setDefault(true);
  buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Close"));
  layout->addWidget(buttons);
  // Add is connected by its own click and not through the button box's accepted signal, so
  // AddClicked decides whether the dialog closes.
  connect(add_, &QPushButton::clicked, this, &AddDialog::AddClicked);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(520, 320);
}

// The refused addresses stay in the box to be mended; the dialog closes only when
// every address was taken.
void AddDialog::AddClicked() {
  QByteArray text = addresses_->toPlainText().toUtf8();
  AddedAddresses added = AddAddresses(text.toStdString());
  // Sent even when other addresses were refused, before the outcome is shown.
  if (!added.accepted.empty()) emit Added(added.listLength);
  if (added.refused.empty()) {
    addresses_->clear();
    outcome_->hide();
    // When nothing was accepted and nothing refused, the box is emptied but the dialog stays open.
    if (!added.accepted.empty()) accept();
    return;
  }
  auto count = static_cast<int>(added.accepted.size());
  QString report =
      (count == 1 ? tr("Added 1 address.") : tr("Added %1 addresses.").arg(count)) + " " + tr("Refused:");
  QStringList kept;
  for (const Refusal& refusal : added.refused) {
    report += "\n" + DisplayText(refusal.address) + ": " + DisplayText(refusal.reason);
    kept << DisplayText(refusal.address);
  }
  // The accepted addresses leave the box here, so the next click does not hand them over again.
  addresses_->setPlainText(kept.join("\n"));
  outcome_->setText(report);
  outcome_->show();
}

}  // namespace Window
