/*
 * Builds a new record of a KTBaseModel subclass chosen by class name and fills it from a JSON
 * object. Only the properties the subclass declares itself are filled. For each field, every own
 * property whose name the field's name contains supplies a value, which is written only when
 * convertForProperty reports success.
 */
#include "KTBaseModel.h"

#include <QMetaProperty>

KTBaseModel::~KTBaseModel() = default;

std::unique_ptr<KTBaseModel> KTBaseModel::modelWithDict(const QJsonObject &dict, const QString &className)
{
    if (className.isEmpty())
        return nullptr;
    const QMetaObject *mo = metaObjectForClassName(className);
    if (!mo || !mo->inherits(&KTBaseModel::staticMetaObject))
        return nullptr;
    std::unique_ptr<KTBaseModel> model(static_cast<KTBaseModel *>(createModel(className).release()));
    if (!model)
        return nullptr;

    void *gadget = model->modelGadget();
    // propertyOffset skips the properties of the bases; e.g. with offset 3 and count 7, properties
    // 3 to 6 are visited.
    const int first = mo->propertyOffset();
    const int last = mo->propertyCount();
    for (int f = first; f < last; ++f) {
        const QMetaProperty field = mo->property(f);
        const QLatin1StringView fieldName(field.name());
        // A field always contains its own name, so it is read at least under that name; a property
        // named `begin` would also feed `beginTime`.
        for (int p = first; p < last; ++p) {
            const QLatin1StringView propertyName(mo->property(p).name());
            if (!fieldName.contains(propertyName))
                continue;
            const QJsonValue value = propertyName == QLatin1StringView("qDescription")
                ? dict.value(QLatin1StringView("description"))
                : dict.value(propertyName);
            QVariant converted;
            // A failed conversion leaves the field as it was; a later matching property overwrites
            // an earlier one.
            if (convertForProperty(mo, f, value, &converted))
                field.writeOnGadget(gadget, converted);
        }
    }
    return model;
}
