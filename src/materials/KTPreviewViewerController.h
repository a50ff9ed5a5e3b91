#pragma once

#include "shell/KTBaseViewController.h"
#include "shell/KTButton.h"

#include <QLabel>
#include <QPointer>
#include <QString>

// What the picture, web page, PDF, and audio and video viewers share: the dark frame with its
// title bar, back button and name, the connectivity notice each time the viewer is shown, and
// the back button that pops the viewer and then tells its delegate.
class KTPreviewViewerController : public KTBaseViewController {
    Q_OBJECT
public:
    QWidget *titleContainerView() const { return m_titleContainerView; }
    KTButton *backButton() const { return m_backButton; }
    QLabel *nameLabel() const { return m_nameTextField; }

    // The back button's action: pops the viewer, then tells the delegate. Pressed again while
    // the viewer slides out, it does nothing.
    void e__back();

protected:
    KTPreviewViewerController() = default;

    // Dark content, title bar `barHeight` high in `barColor` (placed by the caller when
    // `placeBar` is false), back button at (28, backTop), name beside it.
    void layoutFrame(const QString &name, int barHeight, const QColor &barColor, int backTop, bool placeBar = true);
    void viewDidAppear() override;
    // Runs after the pop; the viewer calls its own delegate interface.
    virtual void tellDelegateAfterBack() = 0;
    // Whatever took the viewer away (Back, its window replaced, the client quitting).
    void tearDownScreen() override;

private:
    QPointer<QWidget> m_titleContainerView;
    QPointer<KTButton> m_backButton;
    QPointer<QLabel> m_nameTextField;
    bool m_leaving = false;
};
