// SPDX-License-Identifier: MIT
#pragma once
// The parts of Qt's own file dialog that its public interface does not
// reach, found by the object names Qt gives them. They are named here and
// nowhere else, and a test fails with the name when a Qt version renames one.

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace widgets {

// The object names, for the test that checks them.
inline constexpr const char* kFileNameBoxName = "fileNameEdit";
inline constexpr const char* kDialogButtonsName = "buttonBox";
inline constexpr const char* kFileTypeBoxName = "fileTypeCombo";
inline constexpr const char* kFileListModelName = "qt_filesystem_model";
inline constexpr const char* kDetailViewName = "treeView";

// The box the user types a file name into.
QLineEdit* FileNameBox(const QFileDialog& dialog);
// The Open or Save button, whichever the dialog shows.
QPushButton* AcceptButton(const QFileDialog& dialog);
// The list of file types.
QComboBox* FileTypeBox(const QFileDialog& dialog);
// The model of the folder on show, whose name filters decide what is listed.
QFileSystemModel* FileListModel(const QFileDialog& dialog);
// The detail view of the folder (name, size, type, date columns).
QTreeView* DetailView(const QFileDialog& dialog);
// The suggestions the name box offers as the user types.
QCompleter* NameSuggestions(const QFileDialog& dialog);

}  // namespace widgets
