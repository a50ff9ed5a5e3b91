#pragma once

#include <QPointer>
#include <QWidget>
#include <utility>

// Base of composite views. `setupData` runs at construction, which needs two-phase creation:
// make composite views with `KTBaseView::create<T>(args...)`. `layoutViews` runs every time
// the view is attached to a parent (also when it was given one at construction); the base
// adds `contentView` filling the view, and subclasses call it first and then build their
// subviews into `contentView`. Running it again re-places the same children by the same
// rules, so no duplicates pile up. A composite view made otherwise stops the client with a
// fatal message when it is first attached or shown.
class KTBaseView : public QWidget {
    Q_OBJECT
public:
    template <class T, class... Args>
    static T *create(Args &&...args)
    {
        ++s_pendingCreations;
        T *view = new T(std::forward<Args>(args)...);
        view->finishCreation();
        return view;
    }

    // Without background colour, filling the view. Made on first use.
    QWidget *contentView();

protected:
    explicit KTBaseView(QWidget *parent = nullptr);

    virtual void setupData() {}
    virtual void layoutViews();

    bool event(QEvent *event) override;

private:
    void finishCreation();
    void requireCreated() const;

    static thread_local int s_pendingCreations;

    QPointer<QWidget> m_contentView;
    bool m_madeByCreate = false;
    bool m_setUp = false;
};
