#pragma once

#include "KTFeedBackViewControllerDelegate.h"
#include "shell/KTBaseViewController.h"

#include <QColor>
#include <QPointer>

class KTRoundedButton;

// The content of the feedback popover: three stacked pill buttons, got it (40001), didn't
// get it (40002) and my connection lags (40003), from top to bottom. A press only tells the
// delegate; the popover stays open until the student clicks outside it.
class KTFeedBackViewController : public KTBaseViewController {
    Q_OBJECT
public:
    static constexpr int kGetIt = 40001;
    static constexpr int kDontGetIt = 40002;
    static constexpr int kInternetLag = 40003;

    // Make it with KTBaseViewController::create<KTFeedBackViewController>().
    KTFeedBackViewController();
    ~KTFeedBackViewController() override;

    // Set before the view is built.
    void initializedHeight(double height) { m_height = height; }
    double initializedHeight() const { return m_height; }

    KTFeedBackViewControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KTFeedBackViewControllerDelegate *delegate) { m_delegate = delegate; }

    QWidget *containerView();
    KTRoundedButton *btnGet();
    KTRoundedButton *btnDontGet();
    KTRoundedButton *btnInternetLag();
    // The feedback code a button carries in its "tag" property (40001 to 40003), 0 for others.
    static int tagOf(const QWidget *button);
    // The button's background, also the colour of its confirmation badge.
    static QColor colorOf(const QWidget *button);

    // The popover's size: as wide as the widest button's natural width and the two margins.
    QSize preferredSize();
    // Shows the view in a popover below `anchor` (above it when the screen has no room below);
    // a click outside it closes it.
    void presentAsPopover(QWidget *anchor);
    bool isPopoverShown() const;
    void closePopover();

    void feedBackAction(KTRoundedButton *sender);

signals:
    void popoverClosed();

protected:
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KTRoundedButton *makeButton(int tag, const QString &key, const QColor &color);
    void placeButton(KTRoundedButton *button, double centreFactor);

    double m_height = 0;
    KTWeakDelegate<KTFeedBackViewControllerDelegate> m_delegate;
    QPointer<QWidget> m_containerView;
    QPointer<KTRoundedButton> m_btnGet;
    QPointer<KTRoundedButton> m_btnDontGet;
    QPointer<KTRoundedButton> m_btnInternetLag;
    QPointer<QWidget> m_popover;
};
