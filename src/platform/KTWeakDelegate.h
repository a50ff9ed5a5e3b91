#pragma once

#include <memory>
#include <type_traits>

// Every delegate interface derives from KTDelegate; whoever holds a delegate without owning it
// keeps a KTWeakDelegate<T>. The holder asks the delegate's life token whether it still
// exists, so a delegate destroyed first is simply absent, never a dangling pointer, whether
// or not it is a QObject (test fakes often are not).
class KTDelegate {
public:
    KTDelegate() : m_lifeToken(std::make_shared<const char>('\0')) {}
    // A copy is another delegate with a life of its own.
    KTDelegate(const KTDelegate &) : m_lifeToken(std::make_shared<const char>('\0')) {}
    KTDelegate &operator=(const KTDelegate &) { return *this; }
    virtual ~KTDelegate() = default;

private:
    template <class T>
    friend class KTWeakDelegate;
    std::shared_ptr<const char> m_lifeToken;
};

template <class T>
class KTWeakDelegate {
    static_assert(std::is_base_of_v<KTDelegate, T>, "delegate interfaces derive from KTDelegate");

public:
    KTWeakDelegate() = default;
    KTWeakDelegate(T *delegate) { reset(delegate); }
    KTWeakDelegate &operator=(T *delegate)
    {
        reset(delegate);
        return *this;
    }

    void reset(T *delegate = nullptr)
    {
        m_delegate = delegate;
        m_life = delegate ? static_cast<const KTDelegate *>(delegate)->m_lifeToken
                          : std::weak_ptr<const char>();
    }

    // The delegate while it exists, else nullptr.
    T *get() const { return m_life.expired() ? nullptr : m_delegate; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *m_delegate = nullptr;
    std::weak_ptr<const char> m_life;
};
