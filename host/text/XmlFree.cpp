#include "host/text/XmlFree.h"

namespace host::inline text {

void RemoveXmlChild(pugi::xml_node AParent, pugi::xml_node AChild) {
  if (!AChild || AChild.parent() != AParent) return;
  // Down the first children to a leaf, free it, step back up: every node is
  // entered once, and each node freed has no children left.
  pugi::xml_node node = AChild;
  for (;;) {
    while (pugi::xml_node child = node.first_child()) node = child;
    if (node == AChild) break;
    pugi::xml_node parent = node.parent();
    parent.remove_child(node);
    node = parent;
  }
  AParent.remove_child(AChild);
}

}  // namespace host::text