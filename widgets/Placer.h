// SPDX-License-Identifier: MIT
#pragma once
// Alignment and anchors: how a parent's children follow its size. Aligned
// children (top, bottom, fill) share the parent's inner area; anchored ones
// keep their distances to the anchored edges, and a child anchored to neither
// edge of a direction keeps its middle at the same fraction of the parent.
// Every size change of the parent lays its children out again at once.

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

namespace widgets {

enum class Align { kTop, kBottom, kClient };

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class Placer : public QObject {
  Q_OBJECT

 public:
  // The placer of `parent`, made on first use. `inner` is the part of the
  // parent that aligned children may not cover (a group box's caption row
  // and borders).
  static Placer* For(QWidget* parent, QMargins inner = {});

  void AlignChild(QWidget* child, Align align);
  // Anchors `child` as it stands now: its rectangle and the parent's size
  // become the reference for later size changes.
  void AnchorChild(QWidget* child, unsigned anchors);
  // Places an anchored child anew; the new rectangle becomes its reference.
  void Place(QWidget* child, const QRect& rect);

  void Relayout();

  // Called after every layout of the parent's children, with whether an
  // anchored child was just placed anew (Place) rather than followed.
  void AfterLayout(std::function<void(bool placedAnew)> after) { after_ = std::move(after); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Placer(QWidget* parent, QMargins inner);

  struct Aligned {
    QWidget* child;
    Align align;
  };
  struct Anchored {
    QWidget* child;
    unsigned anchors;
    QRect reference;
    QSize parentAtReference;
  };

  QWidget* parent_;
  QMargins inner_;
  std::vector<Aligned> aligned_;
  std::vector<Anchored> anchored_;
  std::function<void(bool)> after_;
};

// One axis of an anchored child: its new start and length for a parent of
// `size`, from its reference start and length in a parent of `size0`.
struct Span {
  int start;
  int length;
};
Span FollowAxis(bool nearAnchor, bool farAnchor, int start0, int length0, int size0, int size);

}  // namespace widgets
