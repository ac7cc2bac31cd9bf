// SPDX-License-Identifier: MIT
#include "widgets/FileDialogParts.h"

namespace widgets {

// Looks up parts of a QFileDialog by object name and type; each lookup gives null when the dialog
// has no such child, so callers must test the result.
QLineEdit* FileNameBox(const QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(kFileNameBoxName); }

QPushButton* AcceptButton(const QFileDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>(kDialogButtonsName);
  if (buttons == nullptr) return nullptr;
  // button() gives null for a button the box lacks, so a save dialog falls through to Save; with
  // neither button the result is null.
  QPushButton* open = buttons->button(QDialogButtonBox::Open);
  return open != nullptr ? open : buttons->button(QDialogButtonBox::Save);
}

QComboBox* FileTypeBox(const QFileDialog& dialog) { return dialog.findChild<QComboBox*>(kFileTypeBoxName); }

QFileSystemModel* FileListModel(const QFileDialog& dialog) {
  return dialog.findChild<QFileSystemModel*>(kFileListModelName);
}

QTreeView* DetailView(const QFileDialog& dialog) { return dialog.findChild<QTreeView*>(kDetailViewName); }

QCompleter* NameSuggestions(const QFileDialog& dialog) {
  QLineEdit* box = FileNameBox(dialog);
  return box != nullptr ? box->completer() : nullptr;
}

}  // namespace widgets
