/*
 * Fills gadget records from JSON by building, once per meta-object, a table of each property's
 * JSON key and conversion kind, then converting each present value and writing it to the property.
 * One mutex guards a registry holding registered record types by class name, their four meta-types
 * (value, shared, list, shared list) mapped to conversions, and the built tables. The conversion
 * is chosen when a table is built. So a field whose record type is registered only after that
 * table exists stays Unsupported in it.
 */
#include "KTJsonModel.h"

#include "KTJsonValue.h"

#include <QDateTime>
#include <QHash>
#include <QMetaProperty>
#include <QMutex>
#include <QVariantMap>

#include <limits>

namespace {

// One kind per supported property type; the four record kinds also carry the RecordType that fills
// them.
enum class Kind {
    Unsupported,
    Int64,
    Int32,
    UInt32,
    UInt64,
    Double,
    Bool,
    String,
    DateTime,
    Int64List,
    Int32List,
    DoubleList,
    StringList,
    JsonValue,
    JsonObject,
    JsonArray,
    Variant,
    VariantList,
    VariantMap,
    Record,
    SharedRecord,
    RecordList,
    SharedRecordList,
};

struct Conversion {
    Kind kind = Kind::Unsupported;
    // Set only for the four record kinds; it points into a RecordType held by byName, which is
    // never removed, so the pointer stays valid.
    const KTJsonModel::RecordType *record = nullptr;
};

struct Field {
    QMetaProperty property;
    QString key; // empty: JSON never fills it
    Conversion conversion;
};

// Fields of one class, indexed by property index.
struct Table {
    // Every property from index 0, inherited ones included, so a property index from the
    // meta-object is also an index here.
    QList<Field> fields;
};

struct Registry {
    // Guards all three maps below.
    QMutex mutex;
    // Entries are never removed, so references to them stay valid for the whole run.
    QHash<QString, std::shared_ptr<const KTJsonModel::RecordType>> byName;
    // Only registered record meta-types; built-in types are matched in conversionForType's switch.
    QHash<int, Conversion> byMetaType;
    QHash<const QMetaObject *, std::shared_ptr<const Table>> tables;
};

Registry &registry()
{
    // A function-local static, built on first use, so registrars running during static
    // initialisation in any translation unit find it ready.
    static Registry r;
    return r;
}

// Conversions of the JSON scalars. Each answers false when the value has no sensible reading.

template<class T>
bool toInteger(const QJsonValue &v, T *out)
{
    // On failure *out is left untouched, so the caller's value stays as it was.
    const std::optional<T> n = KTJsonValue::readInteger<T>(v);
    if (n)
        *out = *n;
    return n.has_value();
}

bool toDouble(const QJsonValue &v, double *out)
{
    switch (v.type()) {
    case QJsonValue::Double:
        *out = v.toDouble();
        return true;
    case QJsonValue::String: {
        bool ok = false;
        // " 12.5 " reads as 12.5 after trimming; "abc" fails and the field is not written.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            *out = d;
        return ok;
    }
    case QJsonValue::Bool:
        *out = v.toBool() ? 1.0 : 0.0;
        return true;
    default:
        return false;
    }
}

bool toBool(const QJsonValue &v, bool *out)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        *out = v.toBool();
        return true;
    case QJsonValue::Double:
        *out = v.toDouble() != 0.0;
        return true;
    case QJsonValue::String: {
        const QString s = v.toString().trimmed();
        // Any case is accepted, so "Yes" is true; other text falls through to a number, where
        // "0.0" is false and "2" is true.
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
            *out = true;
            return true;
        }
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) {
            *out = false;
            return true;
        }
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok)
            *out = d != 0.0;
        return ok;
    }
    default:
        return false;
    }
}

bool toText(const QJsonValue &v, QString *out)
{
    switch (v.type()) {
    case QJsonValue::String:
        *out = v.toString();
        return true;
    case QJsonValue::Double: {
        // toInteger gives back the sentinel when the number is not an exact integer in range. So
        // 123.0 becomes "123", while 12.5 takes the shortest-decimal branch and becomes "12.5".
        constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 exact = v.toInteger(sentinel);
        *out = exact != sentinel ? QString::number(exact)
                                 : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case QJsonValue::Bool:
        *out = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    default:
        return false;
    }
}

bool toDateTime(const QJsonValue &v, QDateTime *out)
{
    const QDateTime dt = KTJsonValue::toDateTime(v);
    if (!dt.isValid())
        return false;
    *out = dt;
    return true;
}

template<class T, class Convert>
bool toList(const QJsonValue &v, QList<T> *out, Convert convert)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    QList<T> list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        // Elements that do not convert are skipped: for a list of int, [1, "x", 3] gives [1, 3].
        // An array with nothing convertible still succeeds and writes an empty list.
        T item{};
        if (convert(element, &item))
            list.append(item);
    }
    // When nothing was read the list holds no storage, like a list never filled: writing the
    // field compares old and new, and Qt 6.4 compares an empty list with storage against one
    // without by passing a null pointer to memcmp (undefined behaviour).
    *out = list.isEmpty() ? QList<T>() : list;
    return true;
}

template<class T>
bool convertInteger(const QJsonValue &v, QVariant *out)
{
    T n = 0;
    if (!toInteger(v, &n))
        return false;
    *out = QVariant::fromValue(n);
    return true;
}

// Dispatches on the field's kind; a false result leaves *out unset, and the callers then do not
// write the property.
bool convertValue(const Conversion &c, const QJsonValue &v, QVariant *out)
{
    switch (c.kind) {
    case Kind::Unsupported:
        return false;
    case Kind::Int64:
        return convertInteger<qint64>(v, out);
    case Kind::Int32:
        return convertInteger<int>(v, out);
    case Kind::UInt32:
        return convertInteger<uint>(v, out);
    case Kind::UInt64:
        return convertInteger<quint64>(v, out);
    case Kind::Double: {
        double d = 0;
        if (!toDouble(v, &d))
            return false;
        *out = QVariant::fromValue(d);
        return true;
    }
    case Kind::Bool: {
        bool b = false;
        if (!toBool(v, &b))
            return false;
        *out = QVariant::fromValue(b);
        return true;
    }
    case Kind::String: {
        QString s;
        if (!toText(v, &s))
            return false;
        *out = QVariant::fromValue(s);
        return true;
    }
    case Kind::DateTime: {
        QDateTime dt;
        if (!toDateTime(v, &dt))
            return false;
        *out = QVariant::fromValue(dt);
        return true;
    }
    case Kind::Int64List: {
        QList<qint64> list;
        if (!toList(v, &list, toInteger<qint64>))
            return false;
        *out = QVariant::fromValue(list);
        return true;
    }
    case Kind::Int32List: {
        QList<int> list;
        if (!toList(v, &list, toInteger<int>))
            return false;
        *out = QVariant::fromValue(list);
        return true;
    }
    case Kind::DoubleList: {
        QList<double> list;
        if (!toList(v, &list, toDouble))
            return false;
        *out = QVariant::fromValue(list);
        return true;
    }
    case Kind::StringList: {
        QList<QString> list;
        if (!toList(v, &list, toText))
            return false;
        *out = QVariant::fromValue(QStringList(list));
        return true;
    }
    // Accepts a value of any type; null and absent values never reach here, because both callers
    // filter them out first.
    case Kind::JsonValue:
        *out = QVariant::fromValue(v);
        return true;
    case Kind::JsonObject:
        if (!v.isObject())
            return false;
        *out = QVariant::fromValue(v.toObject());
        return true;
    case Kind::JsonArray:
        if (!v.isArray())
            return false;
        *out = QVariant::fromValue(v.toArray());
        return true;
    case Kind::Variant:
        *out = QVariant::fromValue(v.toVariant());
        return true;
    case Kind::VariantList:
        if (!v.isArray())
            return false;
        *out = QVariant::fromValue(v.toArray().toVariantList());
        return true;
    case Kind::VariantMap:
        if (!v.isObject())
            return false;
        *out = QVariant::fromValue(v.toObject().toVariantMap());
        return true;
    // c.record is non-null here, since only registerRecordType creates record kinds, and it always
    // gives them the stored type.
    case Kind::Record:
        if (!v.isObject())
            return false;
        *out = c.record->valueFromObject(v.toObject());
        return true;
    case Kind::SharedRecord:
        if (!v.isObject())
            return false;
        *out = c.record->sharedFromObject(v.toObject());
        return true;
    case Kind::RecordList:
        if (!v.isArray())
            return false;
        *out = c.record->listFromArray(v.toArray());
        return true;
    case Kind::SharedRecordList:
        if (!v.isArray())
            return false;
        *out = c.record->sharedListFromArray(v.toArray());
        return true;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

// Caller holds the registry's mutex.
Conversion conversionForType(Registry &r, QMetaType type)
{
    // Built-in types have fixed ids; the list types below have none, so they are compared by
    // meta-type instead.
    switch (type.id()) {
    case QMetaType::LongLong:
        return {Kind::Int64};
    case QMetaType::Int:
        return {Kind::Int32};
    case QMetaType::UInt:
        return {Kind::UInt32};
    case QMetaType::ULongLong:
        return {Kind::UInt64};
    case QMetaType::Double:
        return {Kind::Double};
    case QMetaType::Bool:
        return {Kind::Bool};
    case QMetaType::QString:
        return {Kind::String};
    case QMetaType::QDateTime:
        return {Kind::DateTime};
    case QMetaType::QStringList:
        return {Kind::StringList};
    case QMetaType::QJsonValue:
        return {Kind::JsonValue};
    case QMetaType::QJsonObject:
        return {Kind::JsonObject};
    case QMetaType::QJsonArray:
        return {Kind::JsonArray};
    case QMetaType::QVariant:
        return {Kind::Variant};
    case QMetaType::QVariantList:
        return {Kind::VariantList};
    case QMetaType::QVariantMap:
        return {Kind::VariantMap};
    default:
        break;
    }
    if (type == QMetaType::fromType<QList<qint64>>())
        return {Kind::Int64List};
    if (type == QMetaType::fromType<QList<int>>())
        return {Kind::Int32List};
    if (type == QMetaType::fromType<QList<double>>())
        return {Kind::DoubleList};
    // value() gives a default Conversion (Unsupported) for an unregistered type, so fields of that
    // type are left alone.
    return r.byMetaType.value(type.id());
}

QString keyFor(const QMetaObject *mo, const char *name, bool snakeCase)
{
    // For property "qDescription" this looks up class info "KTJsonKey:qDescription", searched
    // through the class and its bases. An empty value yields an empty key, meaning JSON never
    // fills the field.
    const QByteArray overrideName = QByteArrayLiteral("KTJsonKey:") + name;
    const int info = mo->indexOfClassInfo(overrideName.constData());
    if (info >= 0)
        return QString::fromUtf8(mo->classInfo(info).value());
    const QString plain = QString::fromLatin1(name);
    return snakeCase ? KTJsonModel::snakeCaseKey(plain) : plain;
}

const Table &tableFor(const QMetaObject *mo)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // The cached table is returned by reference after the lock is released. This holds because
    // tables are never removed and the shared_ptr in the map keeps each one alive.
    if (const auto t = r.tables.value(mo))
        return *t;
    const int style = mo->indexOfClassInfo("KTJsonKeyStyle");
    // Only the exact value "snake_case" switches the style; any other value keeps property names
    // as keys.
    const bool snakeCase = style >= 0 && qstrcmp(mo->classInfo(style).value(), "snake_case") == 0;
    auto table = std::make_shared<Table>();
    table->fields.reserve(mo->propertyCount());
    for (int i = 0; i < mo->propertyCount(); ++i) {
        Field f;
        f.property = mo->property(i);
        // Read-only properties keep an empty key and Unsupported, yet still take their slot, so
        // indices stay aligned.
        if (f.property.isWritable()) {
            f.key = keyFor(mo, f.property.name(), snakeCase);
            f.conversion = conversionForType(r, f.property.metaType());
        }
        table->fields.append(f);
    }
    // The table is built entirely under the lock, so two threads never build one class's table
    // twice.
    r.tables.insert(mo, table);
    return *table;
}

} // namespace

KTJsonModel::~KTJsonModel() = default;

void KTJsonModel::fillFromJson(const QJsonObject &object)
{
    // Both calls are virtual and answer for the most derived class, so filling through a base
    // reference still reaches the subclass's fields.
    const Table &table = tableFor(modelMetaObject());
    void *gadget = modelGadget();
    for (const Field &f : table.fields) {
        if (f.key.isEmpty() || f.conversion.kind == Kind::Unsupported)
            continue;
        const QJsonValue v = object.value(f.key);
        // A missing key or a null leaves the field's current value.
        if (v.isUndefined() || v.isNull())
            continue;
        QVariant converted;
        // A value that does not convert is not written, so the field keeps what it had.
        if (convertValue(f.conversion, v, &converted))
            f.property.writeOnGadget(gadget, converted);
    }
}

bool KTJsonModel::convertForProperty(const QMetaObject *metaObject, int propertyIndex,
                                     const QJsonValue &value, QVariant *out)
{
    const Table &table = tableFor(metaObject);
    // Guards the index before fields.at; a null or absent value is rejected the same way
    // fillFromJson skips it.
    if (propertyIndex < 0 || propertyIndex >= table.fields.size())
        return false;
    if (value.isUndefined() || value.isNull())
        return false;
    return convertValue(table.fields.at(propertyIndex).conversion, value, out);
}

QString KTJsonModel::jsonKey(const QMetaObject *metaObject, const char *propertyName)
{
    // indexOfProperty counts inherited properties from 0, matching the table's layout.
    const int index = metaObject->indexOfProperty(propertyName);
    if (index < 0)
        return {};
    return tableFor(metaObject).fields.at(index).key;
}

// "beginTime" gives "begin_time"; a leading capital also gets an underscore, so "Name" gives
// "_name". The reserve allows room for a few underscores.
QString KTJsonModel::snakeCaseKey(QStringView name)
{
    QString key;
    key.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c.isUpper()) {
            key.append(QLatin1Char('_'));
            key.append(c.toLower());
        } else {
            key.append(c);
        }
    }
    return key;
}

void KTJsonModel::registerRecordType(const RecordType &type)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const QString name = QString::fromLatin1(type.metaObject->className());
    // The first registration of a class name wins; a later one is ignored, including its
    // meta-types.
    if (r.byName.contains(name))
        return;
    // Copied into a shared_ptr that byName keeps for the whole run, so the raw pointers stored in
    // byMetaType stay valid.
    const auto stored = std::make_shared<const RecordType>(type);
    r.byName.insert(name, stored);
    r.byMetaType.insert(type.valueType.id(), {Kind::Record, stored.get()});
    r.byMetaType.insert(type.sharedType.id(), {Kind::SharedRecord, stored.get()});
    r.byMetaType.insert(type.listType.id(), {Kind::RecordList, stored.get()});
    r.byMetaType.insert(type.sharedListType.id(), {Kind::SharedRecordList, stored.get()});
}

std::unique_ptr<KTJsonModel> KTJsonModel::createModel(const QString &className)
{
    std::shared_ptr<const RecordType> type;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        // The shared_ptr is copied under the lock and create() runs after it is released, so the
        // mutex is not held while a record is constructed.
        type = r.byName.value(className);
    }
    return type ? type->create() : nullptr;
}

const QMetaObject *KTJsonModel::metaObjectForClassName(const QString &className)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto type = r.byName.value(className);
    // Null for a class name never registered.
    return type ? type->metaObject : nullptr;
}
