// A 3-D panel: raised or inset bevels, a caption, and an optional percentage
// flood that turns the panel into a progress bar or a status indicator. It can
// hold child widgets, and reports clicks and mouse moves (balloon help).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace lumetra {

class Panel3D : public QWidget {
  Q_OBJECT

 public:
  enum class Bevel { None, Raised, Inset };

  explicit Panel3D(QWidget* parent = nullptr);
  Panel3D(const QString& caption, QWidget* parent = nullptr);

  void SetBevelOuter(Bevel bevel);
  void SetBevelInner(Bevel bevel);
  void SetBevelWidth(int pixels);
  Bevel BevelOuter() const { return outer_; }
  Bevel BevelInner() const { return inner_; }
  int BevelWidth() const { return bevelWidth_; }
  // The pressed look of a panel used as a button: the outer bevel drawn flat.
  void SetOuterFlattened(bool flat);
  bool OuterFlattened() const { return outerFlat_; }

  // Line breaks in the caption (CR LF, LF, CR) start new lines.
  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  void SetAlignment(Qt::Alignment alignment);
  Qt::Alignment Alignment() const { return alignment_; }
  // A single-line panel (a status reading, a button-bar command) never wraps its
  // caption: a caption too wide for the panel is drawn in a smaller font instead,
  // so that it stays whole and readable. Multi-line panels wrap at blanks.
  void SetSingleLine(bool on);
  bool SingleLine() const { return singleLine_; }
  // The font the caption is drawn in (the panel's, or smaller for a single line).
  QFont DisplayFont() const;
  // The area inside the bevels that the caption is drawn into.
  QRect TextRect() const;

  void SetForeColor(const QColor& color);
  void SetBackColor(const QColor& color);
  QColor ForeColor() const { return foreColor_; }
  QColor BackColor() const { return backColor_; }

  // The flood: the left share FloodPercent of the inner area is filled in the
  // flood colour. Off by default; a panel with the flood on shows it at 0 %.
  void SetFloodShown(bool shown);
  bool FloodShown() const { return floodShown_; }
  // Clamped to 0..100.
  void SetFloodPercent(int percent);
  int FloodPercent() const { return floodPercent_; }
  void SetFloodColor(const QColor& color);
  QColor FloodColor() const { return floodColor_; }
  // Shows "nn%" centred when the caption is empty.
  void SetFloodShowPercent(bool show);

  // The colour the caption is drawn in: white once a shown flood passes 49 %, so
  // it stays readable over the flood; the fore colour otherwise.
  QColor TextColor() const;
  // The caption as drawn (line breaks normalised, or the percentage).
  QString DisplayText() const;

  QSize sizeHint() const override;

 signals:
  void Clicked();
  void MouseMoved(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void MousePressed(QPoint position, Qt::MouseButtons buttons);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int BorderWidth() const;  // outer + inner bevels together
  void DrawBevel(class QPainter& painter, QRect rect, Bevel bevel) const;

  QString caption_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  QColor foreColor_ = Qt::black;
  QColor backColor_ = QColor(192, 192, 192);
  Bevel outer_ = Bevel::Raised;
  Bevel inner_ = Bevel::None;
  int bevelWidth_ = 1;
  bool outerFlat_ = false;
  bool floodShown_ = false;
  bool floodShowPercent_ = false;
  int floodPercent_ = 0;
  QColor floodColor_ = QColor(0, 0, 255);
  bool pressed_ = false;
  bool singleLine_ = false;
};

}  // namespace lumetra
