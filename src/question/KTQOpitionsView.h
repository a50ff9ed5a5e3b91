#pragma once

#include "platform/KTWeakDelegate.h"
#include "timetable/models/KTOpitionsModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class KTWorkSerialButton;
class QLabel;

class KTQOpitionsViewDelegate : public KTDelegate {
public:
    // `type` 1: the option became chosen; 0: it is no longer chosen.
    virtual void saveOpitionId(const QString &opitionId, int type) = 0;
};

// One option of a choice question: its letter and text. Before the question is answered it
// lights up under the pointer and is chosen by clicking (one at a time for single choice and
// true or false); afterwards it shows whether it was right or chosen wrongly.
class KTQOpitionsView : public QWidget {
    Q_OBJECT
public:
    KTQOpitionsView(KTWorkSerialButton *btnSelected, const std::shared_ptr<KTOpitionsModel> &opitionModel,
                    qint64 index, QWidget *parent = nullptr);

    bool bSelected() const { return m_bSelected; }
    QString opition() const { return m_opition; }
    std::shared_ptr<KTOpitionsModel> opitionModel() const { return m_opitionModel; }
    QLabel *txtOpition() const { return m_txtOpition; }
    KTQOpitionsViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KTQOpitionsViewDelegate *delegate) { m_delegate = delegate; }

    QColor backgroundColor() const { return m_background; }
    QColor borderColor() const { return m_border; }
    QColor textColor() const;

    // Shows the option as chosen without telling anyone (a page showing the button's choice).
    void showChosen();
    // Whether the option is one of the ids in an answer's "optionIds" text.
    static bool chosenIn(qint64 opitionId, const QString &optionIds);

    // The width the row wants on one line: its text at 12 plus 34.
    double ownWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setColors(const QColor &background, const QColor &border, const QColor &text);
    void updateStatus();
    bool submitted() const;
    bool exclusive() const;

    QPointer<KTWorkSerialButton> m_btnSelected;
    std::shared_ptr<KTOpitionsModel> m_opitionModel;
    KTWeakDelegate<KTQOpitionsViewDelegate> m_delegate;
    QString m_opition;
    QLabel *m_txtOpition = nullptr;
    bool m_bSelected = false;
    QColor m_background;
    QColor m_border;
};
