#pragma once

class BindableObject;
class QVariant;

/// Turns a QVariant that holds a pointer to one kind of observable value back into the object.
/// One process-wide translator exists per kind; see findBindableObject().
class IBindableObjectTranslator {
public:
    /// The object held by the variant, cast to the translator's kind (null when it is another class).
    /// Throws std::invalid_argument "Incompatible variant type" when check() fails.
    virtual BindableObject* convert(const QVariant& variant) const = 0;
    /// Whether the variant's user type is the kind's pointer type.
    virtual bool check(const QVariant& variant) const = 0;
    /// The meta-type id of the kind's pointer type ("BindableBool*" ...); 0 until the kind's first object
    /// exists.
    virtual int typeId() const = 0;
    virtual ~IBindableObjectTranslator() = default;
};
