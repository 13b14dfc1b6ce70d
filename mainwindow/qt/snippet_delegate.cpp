/*
 * Paints a snippet cell in two layers: the style draws the cell without text, then a QTextDocument
 * made from the model's HTML is drawn in the style's text rectangle.
 */
#include "mainwindow/qt/snippet_delegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

#include "mainwindow/qt/entries_model.h"

namespace Window {

void SnippetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // The cell's ground and focus as any other cell's, without its text.
  item.text.clear();
  QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

  QTextDocument document;
  document.setDefaultFont(item.font);
  document.setDocumentMargin(0);
  document.setHtml(index.data(EntriesModel::kSnippetHtmlRole).toString());
  QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
  // The inset the style gives the text of the other cells.
  int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
  text.adjust(margin, 0, -margin, 0);
  QAbstractTextDocumentLayout::PaintContext context;
  bool selected = item.state & QStyle::State_Selected;
  // The document takes its text colour from this context, not from the item, so a selected row
  // needs the highlighted colour put here.
  context.palette.setColor(QPalette::Text,
                           item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->save();
  painter->translate(text.topLeft());
  // Clipped before the second translate, so the clip stays on the cell while the text moves. A 30
  // pixel document in a 20 pixel cell shifts by -5 and loses 5 at top and bottom.
  painter->setClipRect(QRect(0, 0, text.width(), text.height()));
  painter->translate(0, (text.height() - document.size().height()) / 2);
  document.documentLayout()->draw(painter, context);
  painter->restore();
}

}  // namespace Window
