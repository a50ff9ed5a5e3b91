#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <type_traits>

// Records filled from JSON objects through Qt's meta-object system.
//
// A record is a Q_GADGET class deriving from KTJsonModel (or from KTBaseModel, which switches to
// snake_case keys), with Q_GADGET on a line of its own (AutoMoc looks for it there),
// KT_MODEL(Class) right after it, one
// Q_PROPERTY(Type name MEMBER m_name) per field, and KT_REGISTER_MODEL(Class) in its .cpp:
//
//     class KTPlayBackModel : public KTBaseModel {
//         Q_GADGET
//         KT_MODEL(KTPlayBackModel)
//         Q_PROPERTY(QString videoUrl MEMBER m_videoUrl)
//     public:
//         QString videoUrl() const { return m_videoUrl; }
//         void setVideoUrl(const QString &value) { m_videoUrl = value; }
//     private:
//         QString m_videoUrl;
//     };
//
//     // KTPlayBackModel.cpp
//     KT_REGISTER_MODEL(KTPlayBackModel)
//
// KT_REGISTER_MODEL defines the record's destructor, so the .cpp is linked (and the record
// registered) wherever the type is used by value, destroyed, or named in a dynamic_cast.
//
// JSON keys: a field reads the key spelled like its name, unless the class says otherwise:
//   Q_CLASSINFO("KTJsonKeyStyle", "snake_case")    every capital letter becomes '_' + lower case
//                                                  (KTBaseModel declares this for its subclasses)
//   Q_CLASSINFO("KTJsonKey:qDescription", "description")   the key of one field
//   Q_CLASSINFO("KTJsonKey:homeworkModel", "")             a field that JSON never fills
// Class infos are inherited by subclasses; a subclass may override them again.
//
// Every field is optional: a missing key, a null, or a value that cannot be converted to the
// field's type leaves the field as it was. No shape of input makes filling fail or crash.
//
// Field types and what they accept:
//   qint64, int, uint, quint64  a number (fractions truncated), a text of a number ("123",
//                               "12.5", " 7 "), a boolean (0/1); read by KTJsonValue::readInteger.
//                               Out of range: the nearest end of the type's range.
//   double                      a number, a text of a number, a boolean
//   bool                        a boolean, a number (non-zero is true), "true"/"false",
//                               "yes"/"no" (any case) or a text of a number
//   QString                     a text; a number as its shortest decimal text ("123", "12.5");
//                               a boolean as "true"/"false"
//   QDateTime                   ISO 8601 text with an optional offset ("+08:00", "+0800", "Z")
//                               and 'T' or a space between date and time; a number of seconds
//                               since 1970 (milliseconds when its size is 1e11 or more)
//   QList<qint64>, QList<int>, QList<double>, QStringList
//                               an array; each element converted as above, elements that do
//                               not convert are dropped
//   QJsonValue, QJsonObject, QJsonArray, QVariant, QVariantList, QVariantMap
//                               the value as sent (objects and arrays only when they are one)
//   a registered record R, std::shared_ptr<R>
//                               an object, filled by R's own rules
//   QList<R>, QList<std::shared_ptr<R>>
//                               an array of objects; other elements are dropped
// Fields of other types are left alone.
//
// Mapping tables are built once per class and shared by all threads.
class KTJsonModel {
    Q_GADGET
public:
    virtual ~KTJsonModel();

    virtual const QMetaObject *modelMetaObject() const { return &staticMetaObject; }
    // Address of the object as its most derived gadget, for writing its properties.
    virtual void *modelGadget() { return this; }

    // Fills the fields from the object under the class's key rules.
    void fillFromJson(const QJsonObject &object);

    // A record filled from `object`.
    template<class T>
    static T fromJson(const QJsonObject &object);
    // A record filled from `value`, or null when `value` is not an object.
    template<class T>
    static std::shared_ptr<T> sharedFromJson(const QJsonValue &value);
    // One record per object of the array `value`; anything else gives an empty list.
    template<class T>
    static QList<T> listFromJson(const QJsonValue &value);

    // The JSON key a property of `metaObject` reads; empty when JSON never fills it.
    static QString jsonKey(const QMetaObject *metaObject, const char *propertyName);
    // "beginTime" -> "begin_time"; a name without capitals is its own key.
    static QString snakeCaseKey(QStringView name);

    // Class registry by name (KT_REGISTER_MODEL).
    struct RecordType {
        const QMetaObject *metaObject = nullptr;
        std::unique_ptr<KTJsonModel> (*create)() = nullptr;
        QMetaType valueType, sharedType, listType, sharedListType;
        QVariant (*valueFromObject)(const QJsonObject &) = nullptr;
        QVariant (*sharedFromObject)(const QJsonObject &) = nullptr;
        QVariant (*listFromArray)(const QJsonArray &) = nullptr;
        QVariant (*sharedListFromArray)(const QJsonArray &) = nullptr;
    };
    template<class T>
    static void registerModel();
    static void registerRecordType(const RecordType &type);
    // A new, empty record of the registered class named `className`, or null.
    static std::unique_ptr<KTJsonModel> createModel(const QString &className);
    static const QMetaObject *metaObjectForClassName(const QString &className);

    // Converts one JSON value to the type of `property`; false when it cannot, or when the
    // value is null or absent. Shared with name-driven filling.
    static bool convertForProperty(const QMetaObject *metaObject, int propertyIndex,
                                   const QJsonValue &value, QVariant *out);

    bool operator==(const KTJsonModel &) const = default;

protected:
    KTJsonModel() = default;
    KTJsonModel(const KTJsonModel &) = default;
    KTJsonModel(KTJsonModel &&) = default;
    KTJsonModel &operator=(const KTJsonModel &) = default;
    KTJsonModel &operator=(KTJsonModel &&) = default;
};

// Body of every record class, right after Q_GADGET. Leaves the access at private.
#define KT_MODEL(Class)                                                                      \
public:                                                                                      \
    Class() = default;                                                                       \
    Class(const Class &) = default;                                                          \
    Class(Class &&) = default;                                                               \
    Class &operator=(const Class &) = default;                                               \
    Class &operator=(Class &&) = default;                                                    \
    ~Class() override;                                                                       \
    bool operator==(const Class &) const = default;                                          \
    const QMetaObject *modelMetaObject() const override { return &staticMetaObject; }       \
    void *modelGadget() override { return this; }                                           \
                                                                                             \
private:

template<class T>
struct KTJsonModelRegistrar {
    KTJsonModelRegistrar() { KTJsonModel::registerModel<T>(); }
};

// In the record's .cpp: defines its destructor and registers the class by name and type.
#define KT_REGISTER_MODEL(Class)                                                             \
    Class::~Class() = default;                                                               \
    namespace {                                                                              \
    const KTJsonModelRegistrar<Class> ktModelRegistrar_##Class;                              \
    }

template<class T>
T KTJsonModel::fromJson(const QJsonObject &object)
{
    T record;
    record.fillFromJson(object);
    return record;
}

template<class T>
std::shared_ptr<T> KTJsonModel::sharedFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return nullptr;
    auto record = std::make_shared<T>();
    record->fillFromJson(value.toObject());
    return record;
}

template<class T>
QList<T> KTJsonModel::listFromJson(const QJsonValue &value)
{
    QList<T> list;
    if (!value.isArray())
        return list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (element.isObject())
            list.append(fromJson<T>(element.toObject()));
    }
    return list;
}

template<class T>
void KTJsonModel::registerModel()
{
    static_assert(std::is_base_of_v<KTJsonModel, T>, "records derive from KTJsonModel");
    using Shared = std::shared_ptr<T>;
    RecordType type;
    type.metaObject = &T::staticMetaObject;
    type.create = []() -> std::unique_ptr<KTJsonModel> { return std::make_unique<T>(); };
    type.valueType = QMetaType::fromType<T>();
    type.sharedType = QMetaType::fromType<Shared>();
    type.listType = QMetaType::fromType<QList<T>>();
    type.sharedListType = QMetaType::fromType<QList<Shared>>();
    type.valueFromObject = [](const QJsonObject &object) {
        return QVariant::fromValue(fromJson<T>(object));
    };
    type.sharedFromObject = [](const QJsonObject &object) {
        return QVariant::fromValue(sharedFromJson<T>(object));
    };
    type.listFromArray = [](const QJsonArray &array) {
        return QVariant::fromValue(listFromJson<T>(array));
    };
    type.sharedListFromArray = [](const QJsonArray &array) {
        QList<Shared> list;
        list.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (element.isObject())
                list.append(sharedFromJson<T>(element));
        }
        return QVariant::fromValue(list);
    };
    registerRecordType(type);
}
