#pragma once

class BindableObject;
class IBindableObjectTranslator;
class QVariant;

/// Appends a kind's translator to the process-wide registry (done once per kind, at the construction
/// of its first object).
void registerBindableObjectTranslator(IBindableObjectTranslator* translator);

/// The observable value held by the variant: the first registered translator whose type id equals the
/// variant's user type converts it. Null when no translator knows the type (plain values, other
/// pointers, kinds of which no object was built yet).
BindableObject* findBindableObject(const QVariant& variant);
