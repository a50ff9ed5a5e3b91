#pragma once

#include <QLabel>

// The kit's label: a text that is not editable, not selectable and draws no background. Its
// text is shown exactly as it stands and never read as markup, since most texts on the screens
// come from a server, where "<h1>" or "a<b and c>d" is what the teacher typed. A label that
// really holds markup says so with setTextFormat(Qt::RichText).
class KTLabel : public QLabel {
    Q_OBJECT
public:
    explicit KTLabel(QWidget *parent = nullptr);
    explicit KTLabel(const QString &text, QWidget *parent = nullptr);
    // In `font`, drawn in `color` whatever its state.
    KTLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
};
