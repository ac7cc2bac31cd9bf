// SPDX-License-Identifier: MIT
#include "widgets/FileDialogs.h"

#include "widgets/FileDialogParts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

namespace widgets {

QList<FilterEntry> ParseFilter(const QString& filter) {
  const QStringList parts = filter.split('|');
  QList<FilterEntry> entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns)
      if (p == "*.*") p = "*";  // every name, dotted or not
    entries.push_back({parts[i], patterns});
  }
  return entries;
}

namespace {

// Qt reads only space-separated patterns from an entry's text; the model
// gets the entry's own list instead.
void ApplyPatterns(QFileDialog& dialog, const QList<FilterEntry>& entries, int entry) {
  if (entry < 0 || entry >= entries.size()) return;
  if (QFileSystemModel* model = FileListModel(dialog)) model->setNameFilters(entries[entry].patterns);
}

// Names a file's type by its extension ("BMP File"), as the desktop names
// files of a type it has no name for. The dialog names every file of the
// folder it shows; the system's type database takes longer to load than a
// small picture takes to convert, and reads each file's first bytes.
class TypeByExtension : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
  }
};

// The dialogs' file information is gathered on a thread of their own until
// the last dialog is gone, so the namer lives until the application ends.
QFileIconProvider* typeNamer = nullptr;

QFileIconProvider* TypeNamer() {
  if (typeNamer == nullptr) {
    typeNamer = new TypeByExtension;
    qAddPostRoutine([] {
      delete typeNamer;
      typeNamer = nullptr;
    });
  }
  return typeNamer;
}

// One dialog serves every showing, open and save alike: building a file
// dialog costs more than a small conversion.
QFileDialog& SharedDialog(QWidget* owner) {
  static QPointer<QFileDialog> shared;
  if (!shared || shared->parentWidget() != owner) {
    delete shared.data();
    shared = new QFileDialog(owner);
    shared->setOption(QFileDialog::DontUseNativeDialog);
    shared->setIconProvider(TypeNamer());
    shared->setOption(QFileDialog::DontConfirmOverwrite);
    // A typed name that does not exist is handed on; opening it then reports it.
    shared->setFileMode(QFileDialog::AnyFile);
    // Wide enough for the Size and Date columns of the detail view.
    shared->resize(760, 460);
    if (QTreeView* details = DetailView(*shared)) {
      details->header()->resizeSection(1, 90);   // Size
      details->header()->resizeSection(3, 170);  // Date Modified
    }
  }
  return *shared;
}

// The name box's suggestion list stays on screen after Enter accepted a
// typed name that matched a listed file, keeping the keyboard from the
// window below: it goes with the dialog.
void HideSuggestions(QFileDialog& dialog) {
  if (QCompleter* completer = NameSuggestions(dialog))
    if (QAbstractItemView* popup = completer->popup(); popup != nullptr && popup->isVisible()) popup->hide();
}

}  // namespace

bool TFileDialog::Execute(QWidget* owner) {
  QFileDialog& dialog = SharedDialog(owner);
  dialog.setAcceptMode(saving_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  const QList<FilterEntry> entries = ParseFilter(Filter);
  QStringList texts;
  for (const FilterEntry& e : entries) texts << e.text;
  dialog.setNameFilters(texts);
  dialog.setDefaultSuffix(DefaultExt);

  const int entry = FilterIndex >= 1 && FilterIndex <= entries.size() ? FilterIndex - 1 : 0;
  if (!texts.isEmpty()) dialog.selectNameFilter(texts[entry]);
  ApplyPatterns(dialog, entries, entry);
  const QMetaObject::Connection typeChosen = QObject::connect(
      &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &entries, &texts](const QString& text) {
        ApplyPatterns(dialog, entries, static_cast<int>(texts.indexOf(text)));
      });

  // Each dialog keeps its own name and folder, though one Qt dialog serves
  // both. A dialog with no folder of its own yet starts where the last file
  // was chosen (the working folder at first); with no name, the box is empty.
  const QFileInfo proposed(FileName);
  if (FileName.contains('/'))
    dialog.setDirectory(proposed.absolutePath());
  else if (!lastFolder_.isEmpty())
    dialog.setDirectory(lastFolder_);
  if (proposed.fileName().isEmpty()) {
    // selectFile() leaves the box as it was for an empty name.
    if (QLineEdit* box = FileNameBox(dialog)) box->clear();
  } else {
    dialog.selectFile(proposed.fileName());
  }

  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  HideSuggestions(dialog);
  QObject::disconnect(typeChosen);
  if (!accepted) return false;
  FileName = dialog.selectedFiles().first();
  lastFolder_ = QFileInfo(FileName).absolutePath();
  const int chosen = static_cast<int>(texts.indexOf(dialog.selectedNameFilter()));
  if (chosen >= 0) FilterIndex = chosen + 1;
  return true;
}

}  // namespace widgets
