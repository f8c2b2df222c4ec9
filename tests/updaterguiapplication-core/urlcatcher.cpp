// The meta-object of UrlCatcher (moc reads a header beside a source of the same name).
#include "urlcatcher.h"
