#include "mainwindow/qt/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "platform/ui_hooks.h"

namespace Window {

namespace {

// The layout is drawn in twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;

QRect FromTwips(int left, int top, int width, int height) {
  return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

// Texts are bytes of the suite's single-byte code page.
QString ToQt(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

template <typename Widget>
Widget* Control(QWidget* parent, const char* name, QRect twips) {
  auto* widget = new Widget(parent);
  widget->setObjectName(name);
  widget->setGeometry(twips);
  return widget;
}

}  // namespace

MainWindow::MainWindow(PageFetcher& fetcher, ScanObserver* observer, std::function<void()> endProgram)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      indexer_(*this, fetcher, observer),
      endProgram_(endProgram ? std::move(endProgram) : [] { QCoreApplication::quit(); }) {
  setObjectName("Window");
  setWindowTitle("Loading...");
  LayOut();
  InstallPlatformHooks();
}

MainWindow::~MainWindow() {
  platform::InstallEventsHook({});
  platform::InstallWarningHook({});
}

void MainWindow::LayOut() {
  setFixedSize(FromTwips(0, 0, 4215, 1245).size());
  // The size of the suite's 8-point dialog font, so texts fit the twips as drawn.
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  cScan_ = Control<QPushButton>(this, "cScan", FromTwips(0, 0, 4215, 615));
  cScan_->setText("Scan");
  label1_ = Control<QLabel>(this, "Label1", FromTwips(120, 720, 1065, 195));
  label1_->setText("Now scanning:");
  label1_->adjustSize();  // sized to its text
  lURL_ = Control<QLabel>(this, "lURL", FromTwips(120, 960, 4005, 195));
  tURL_ = Control<QPlainTextEdit>(this, "tURL", FromTwips(600, 1680, 2655, 1365));
  tURL_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tURL_->hide();
  cAddURL_ = Control<QPushButton>(this, "cAddURL", FromTwips(3360, 1680, 855, 255));
  cAddURL_->setText("Add URL");
  cAddURL_->setEnabled(false);
  cAddURL_->hide();
  vScroll_ = Control<QScrollBar>(this, "VScroll", FromTwips(4320, 120, 255, 255));
  vScroll_->setOrientation(Qt::Vertical);
  vScroll_->setMaximum(0);
  vScroll_->hide();
  tCurrent_ = Control<QLineEdit>(this, "tCurrent", FromTwips(2880, 120, 1335, 285));
  tCurrent_->setText("11");
  tCurrent_->hide();

  connect(cScan_, &QPushButton::clicked, this, &MainWindow::ScanClicked);
  connect(cAddURL_, &QPushButton::clicked, this, &MainWindow::AddUrlClicked);
  connect(vScroll_, &QScrollBar::valueChanged, this,
          [this](int value) { tCurrent_->setText(QString::number(value)); });
}

void MainWindow::InstallPlatformHooks() {
  platform::InstallEventsHook([] { QCoreApplication::processEvents(); });
  platform::InstallWarningHook([this](const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, ToQt(title), ToQt(text), QMessageBox::Ok, this);
    box.exec();
  });
}

void MainWindow::Load() {
  indexer_.Load();
  vScroll_->setMaximum(indexer_.scanCount());
  loaded_ = true;
}

void MainWindow::SetCaption(const std::string& caption) { setWindowTitle(ToQt(caption)); }

void MainWindow::ShowAddress(const std::string& address) {
  lURL_->setText(ToQt(address));
  lURL_->repaint();
}

int16_t MainWindow::WindowState() const {
  if (windowState() & Qt::WindowMinimized) return 1;
  if (windowState() & Qt::WindowMaximized) return 2;
  return 0;
}

void MainWindow::SetWindowState(int16_t state) {
  static constexpr Qt::WindowState kStates[] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
  if (state < 0 || state > 2) return;
  setWindowState(kStates[state]);
}

void MainWindow::LetEventsRun() { QCoreApplication::processEvents(); }

void MainWindow::EndProgram() { endProgram_(); }

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (loaded_) indexer_.Resize();
}

// Minimising and restoring change no size here, but they are what the saved window
// state is about.
void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (loaded_ && event->type() == QEvent::WindowStateChange) indexer_.Resize();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!indexer_.exitNow()) indexer_.Unload();
}

void MainWindow::ScanClicked() { indexer_.Scan(); }

void MainWindow::AddUrlClicked() {
  std::string text = FromQt(tURL_->toPlainText());
  indexer_.AddURL(text);
  tURL_->setPlainText(ToQt(text));
}

}  // namespace Window
