#pragma once
// The behaviour every kind of the class's store promises, as a table of named cases. A test of a
// kind lists the names as its rows and runs each case on a fresh, empty store of that kind.

#include "classstore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

using StoreFactory = std::function<std::unique_ptr<ClassStore>()>;

// The names of the cases, sorted.
QStringList StoreCaseNames();
// Runs the named case on a store from `makeStore` (called once or more: a case may open a
// second store of the same data, as another seat would). Fails through QtTest's checks.
void RunStoreCase(const QString &name, const StoreFactory &makeStore);
