// Draws a search's snippet with its matched words in bold, from the model's HTML of it.
#pragma once

#include <QStyledItemDelegate>

namespace Window {

class SnippetDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace Window
