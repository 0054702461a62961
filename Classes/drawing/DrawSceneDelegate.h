#pragma once
// How the colouring book borrows the picture it is drawn over and hands the
// drawing back. The book calls, in this order:
//   1. backgroundNode(layer)   once while it sets itself up: the node to draw
//      over; the book detaches it from its parent and shows it as its
//      background (null: no background);
//   2. coverDoodleNode(layer)  once right after: the previous drawing or
//      null; the book detaches it and paints it once into its canvas;
//   3. didDoodleFinish(background, doodle)  once when the player leaves, just
//      before the book pops itself: the lent background and the new drawing
//      (a render texture of the book's size holding the whole canvas).
#include "eng/Node.h"

namespace BriselDraw {

class DrawSceneDelegate {
public:
    virtual eng::Node* backgroundNode(eng::Layer* layer) = 0;
    virtual eng::Node* coverDoodleNode(eng::Layer* layer) = 0;
    virtual void didDoodleFinish(eng::Node* background, eng::Node* doodle) = 0;

protected:
    // The book holds its delegate as a plain pointer; it never deletes it.
    ~DrawSceneDelegate() = default;
};

}  // namespace BriselDraw
