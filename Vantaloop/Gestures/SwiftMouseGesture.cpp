/*
 * Maps a gesture to the stroke directions it consists of and to the name of its symbol. One switch
 * in shape() holds both, and the three public functions read their part from it, so a new gesture
 * needs its case there as well as its entry in kSwiftMouseGestureTexts.
 */
#include "Gestures/SwiftMouseGesture.h"

namespace vl {

namespace {
using D = SwiftMouseDirection;

struct GestureShape {
    std::vector<D> directions;
    const char* symbol;
};

GestureShape shape(SwiftMouseGesture gesture) {
    switch (gesture) {
    case SwiftMouseGesture::none:
        return {{}, "nosign"};
    case SwiftMouseGesture::up:
        return {{D::up}, "arrow.up"};
    case SwiftMouseGesture::down:
        return {{D::down}, "arrow.down"};
    case SwiftMouseGesture::left:
        return {{D::left}, "arrow.left"};
    case SwiftMouseGesture::right:
        return {{D::right}, "arrow.right"};
    case SwiftMouseGesture::upLeft:
        return {{D::up, D::left}, "arrow.turn.up.left"};
    case SwiftMouseGesture::upRight:
        return {{D::up, D::right}, "arrow.turn.up.right"};
    case SwiftMouseGesture::downLeft:
        return {{D::down, D::left}, "arrow.turn.down.left"};
    case SwiftMouseGesture::downRight:
        return {{D::down, D::right}, "arrow.turn.down.right"};
    case SwiftMouseGesture::leftUp:
        return {{D::left, D::up}, "arrow.turn.left.up"};
    case SwiftMouseGesture::leftDown:
        return {{D::left, D::down}, "arrow.turn.left.down"};
    case SwiftMouseGesture::rightUp:
        return {{D::right, D::up}, "arrow.turn.right.up"};
    case SwiftMouseGesture::rightDown:
        return {{D::right, D::down}, "arrow.turn.right.down"};
    }
    // Reached only by a value that is no enumerator, such as one cast from a stray integer; it
    // gets the same shape as none.
    return {{}, "nosign"};
}
} // namespace

std::vector<SwiftMouseDirection> strokeTemplate(SwiftMouseGesture gesture) {
    return shape(gesture).directions;
}

bool matches(SwiftMouseGesture gesture, const std::vector<SwiftMouseDirection>& directions) {
    if (gesture == SwiftMouseGesture::none || directions.empty()) return false;
    // The sequences must agree in length and order: up then left matches upLeft, but neither up
    // nor leftUp.
    return shape(gesture).directions == directions;
}

QString gestureSymbolName(SwiftMouseGesture gesture) {
    // The symbol is a string literal, so the pointer stays valid after the temporary shape is
    // gone.
    return QString::fromLatin1(shape(gesture).symbol);
}

} // namespace vl
