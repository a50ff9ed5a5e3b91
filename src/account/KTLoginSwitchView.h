#pragma once

#include "KTLoginSwitchViewDelegate.h"
#include "shell/KTBaseView.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>

class QPushButton;
class QPropertyAnimation;

// The row of tab titles above the login form: one borderless title button per tab, the
// current tab's title larger and bold, and a short underline with rounded ends that slides
// under the pressed title. The first title sits at the left end of the row, every other one
// at the right end (the login screen has exactly two).
//
// Make it with KTBaseView::create<KTLoginSwitchView>(titles); it builds its buttons when it
// is attached to a parent.
class KTLoginSwitchView : public KTBaseView {
    Q_OBJECT
public:
    static constexpr int kSwitchDuration = 200;

    explicit KTLoginSwitchView(const QStringList &titles, QWidget *parent = nullptr);

    QStringList titleArray() const { return m_titleArray; }
    QList<QPushButton *> titleButtonArray() const;
    QWidget *tipView();

    // Writing it changes neither the look nor tells the delegate.
    long currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(long index) { m_currentIndex = index; }

    // Held without ownership; a destroyed delegate is simply absent.
    KTLoginSwitchViewDelegate *delegate() const;
    void setDelegate(KTLoginSwitchViewDelegate *delegate);

    // The action of every title button.
    void e__switch(QPushButton *sender);

    // Title fonts by the interface language.
    static QFont currentTitleFont();
    static QFont otherTitleFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void setupData() override;
    void layoutViews() override;

private:
    QRect tipRectUnder(const QWidget *button) const;
    void placeTip(QPushButton *button);

    QStringList m_titleArray;
    QList<QPointer<QPushButton>> m_titleButtonArray;
    QPointer<QWidget> m_tipView;
    QPointer<QPropertyAnimation> m_tipAnimation;
    long m_currentIndex = 0;
    KTWeakDelegate<KTLoginSwitchViewDelegate> m_delegate;
};
