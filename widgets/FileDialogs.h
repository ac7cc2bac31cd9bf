// SPDX-License-Identifier: MIT
#pragma once
// The open and save dialogs. The filter is written as "text|patterns|..."
// with patterns separated by ';', the filter index counts from 1, and the
// chosen path is kept as the file name for the next showing.

#include <QString>
#include <QStringList>
#include <QWidget>

namespace widgets {

struct FilterEntry {
  QString text;          // shown in the dialog as it stands
  QStringList patterns;  // the entry's patterns; "*.*" matches every name
};

// Splits "text|patterns|text|patterns" into its entries.
QList<FilterEntry> ParseFilter(const QString& filter);

class TFileDialog {
 public:
  QString Filter;
  int FilterIndex = 1;
  QString DefaultExt;
  QString FileName;

  // Shows the dialog modally over `owner`; false when the user cancels.
  bool Execute(QWidget* owner);

 protected:
  explicit TFileDialog(bool saving) : saving_(saving) {}

 private:
  bool saving_;
  QString lastFolder_;
};

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog() : TFileDialog(false) {}
};

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog() : TFileDialog(true) {}
};

}  // namespace widgets
