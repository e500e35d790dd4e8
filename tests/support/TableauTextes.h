#pragma once
// The descriptor of a vector of texts, for the tests that pass one as a typed parameter. One
// definition for them all: an explicit specialization must be the same in every file.

#include <QString>
#include <vector>

#include "objectmodel/meta/TypeInfo.h"

using TypeTableauTextes = std::vector<QString>;
KR_TYPEINFO_TABLEAU(TypeTableauTextes, QString)
