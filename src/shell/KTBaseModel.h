#pragma once

#include "platform/KTJsonModel.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// Base of the records whose JSON keys are snake_case: the field `beginTime` reads "begin_time",
// a name without capitals (`id`, `spectator_student_id_list`) is its own key. Every field is
// optional. Records are declared and registered as described in platform/KTJsonModel.h; a
// Q_CLASSINFO("KTJsonKey:<field>", "<key>") still overrides the key of one field.
class KTBaseModel : public KTJsonModel {
    Q_GADGET
    Q_CLASSINFO("KTJsonKeyStyle", "snake_case")
public:
    ~KTBaseModel() override;

    const QMetaObject *modelMetaObject() const override { return &staticMetaObject; }
    void *modelGadget() override { return this; }

    // Fills a new record of the registered KTBaseModel subclass named `className` by field
    // names: for every field the class declares itself (not its bases), in declaration order,
    // and for every such property whose name the field's name contains, the value of `dict`
    // under the property's name ("description" for `qDescription`) is converted and stored.
    // Several properties may feed one field; the last present value wins. A missing or null
    // value leaves the field empty. An empty or unknown class name, or a class that is not a
    // KTBaseModel, gives null.
    static std::unique_ptr<KTBaseModel> modelWithDict(const QJsonObject &dict, const QString &className);

    bool operator==(const KTBaseModel &) const = default;

protected:
    KTBaseModel() = default;
    KTBaseModel(const KTBaseModel &) = default;
    KTBaseModel(KTBaseModel &&) = default;
    KTBaseModel &operator=(const KTBaseModel &) = default;
    KTBaseModel &operator=(KTBaseModel &&) = default;
};
