#pragma once

#include <QPointer>
#include <QWidget>

class KTWorkSerialButton;
class KTQAnswerTextFileld;

// The box around an answer text field: it shows the saved answer once the question is
// answered (a fill-in answer in green or red by its rightness) and takes typing before.
class KTQAnswerContainerView : public QWidget {
    Q_OBJECT
public:
    explicit KTQAnswerContainerView(KTWorkSerialButton *btnSelected, QWidget *parent = nullptr);

    KTQAnswerTextFileld *txtAnswer() const { return m_txtAnswer; }
    KTWorkSerialButton *btnSelected() const { return m_btnSelected; }

    QColor backgroundColor() const { return m_background; }
    QColor borderColor() const { return m_border; }
    int borderWidth() const { return m_borderWidth; }

    // The field's height, set by the page's layout; until then its natural height.
    void setFieldHeight(double height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeField();

    QPointer<KTWorkSerialButton> m_btnSelected;
    KTQAnswerTextFileld *m_txtAnswer = nullptr;
    QColor m_background;
    QColor m_border;
    int m_borderWidth = 0;
    double m_fieldHeight = -1;
};
