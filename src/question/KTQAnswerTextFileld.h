#pragma once

#include <QPlainTextEdit>
#include <QPointer>

class KTWorkSerialButton;

// The answer text field of a fill-in or comprehensive question. Typing writes the text into
// the number button, cut at 500 UTF-16 units for a fill-in answer and 1000 otherwise (never
// inside a character), and announces the change with "knotification_answertxtchanged".
// Return inserts a line break.
class KTQAnswerTextFileld : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit KTQAnswerTextFileld(KTWorkSerialButton *btnSelected, QWidget *parent = nullptr);

    KTWorkSerialButton *btnSelected() const { return m_btnSelected; }
    QString stringValue() const { return toPlainText(); }
    // Shows a text without writing it into the button or announcing it.
    void setStringValue(const QString &text);
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);

    // The limit of the button's question kind, in UTF-16 units.
    int limit() const;
    // `text` cut to at most `limit` units, without leaving half of a surrogate pair.
    static QString cutToLimit(const QString &text, int limit);

    void postNoti();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void textDidChange();

    QPointer<KTWorkSerialButton> m_btnSelected;
    QString m_lastText;
    bool m_settingText = false;
};
