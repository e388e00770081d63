#pragma once
// Press handlers: a component registers one of its operations on a button. The handler holds a
// handle, so a destroyed component is simply not called.
#include "engine/ui.h"

namespace game {

template <class T>
int onPress(eng::Button* button, T* self, void (T::*fn)()) {
    if (!button || !self) return 0;
    return button->addOnClick([ref = eng::Ref<T>(self), fn] {
        if (T* t = ref.get()) (t->*fn)();
    });
}

}  // namespace game
