// SPDX-License-Identifier: MIT
#include "widgets/Application.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <new>

#include "rtl/Errors.h"
#include "widgets/Fonts.h"
#include "widgets/StandardIcons.h"

namespace widgets {
namespace {

// What a title bar holds besides the title: the icon and three buttons, with
// the window manager's margins (about 24 pixels each, at 96 pixels per inch).
constexpr int kTitleBarExtras = 5 * 24;

}  // namespace

TApplication* Application = nullptr;

QString TitleFromExecutable(const QString& path) {
  QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.indexOf('.');
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString WithFullStop(const QString& message) {
  return QString::fromStdString(rtl::WithFullStop(message.toStdString()));
}

TApplication::TApplication() : title_(TitleFromExecutable(QCoreApplication::applicationFilePath())) {
  InstallFontSubstitutes();
  // The application takes the style and deletes it when it ends.
  // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
  if (dynamic_cast<StandardIconStyle*>(QApplication::style()) == nullptr)
    QApplication::setStyle(new StandardIconStyle(QApplication::style()->name()));
  Application = this;
  // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
}

TApplication::~TApplication() {
  DestroyForms();
  Application = nullptr;
}

int TApplication::Run() {
  if (!mainForm_) return 0;
  mainForm_->show();
  // The loop ends when the main form closes: the dialogs are hidden then.
  const int code = QApplication::exec();
  DestroyForms();
  return code;
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) forms_.pop_back();
  mainForm_ = nullptr;
}

void TApplication::Guarded(const std::function<void()>& handler) noexcept {
  try {
    try {
      handler();
    } catch (const rtl::Error& e) {
      ShowException(QString::fromStdString(e.Message()));
    } catch (const std::bad_alloc&) {
      ShowException(QString::fromStdString(rtl::OutOfMemory().Message()));
    } catch (const std::exception& e) {
      ShowException(QString::fromLocal8Bit(e.what()));
    }
  } catch (...) {
    // Showing the box failed too: nothing more can be told, but no
    // exception may unwind through the toolkit's frames.
  }
}

void TApplication::ShowException(const QString& message) {
  QMessageBox box(QMessageBox::Critical, title_, WithFullStop(message), QMessageBox::Ok, mainForm_);
  // Messages carry file names: shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  // A short message makes a box too narrow for the window manager to show
  // its title: the box is made as wide as the title, the title bar's icon
  // and its buttons need.
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title_) + kTitleBarExtras;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  box.exec();
}

}  // namespace widgets
