// Stable top-down merge sort over a chain of next links, shared by the list and
// the tree. Internal to the item containers.
#pragma once

#include <cstdint>

namespace conversion::detail {

// Takes a run of n nodes (n >= 1) off the front of Head, sorts it and answers its
// head; the sorted run's tail ends the chain. TakeSecond(a, b) answers true when
// b, the head of the second run, must come before a; so ties keep their order.
template <typename Node, typename TakeSecond>
Node* SortChainRun(Node*& Head, int32_t n, Node* Node::*Next, const TakeSecond& takeSecond) {
  if (n == 1) {
    Node* node = Head;
    Head = node->*Next;
    node->*Next = nullptr;
    return node;
  }
  Node* first = SortChainRun(Head, n / 2, Next, takeSecond);
  Node* second = SortChainRun(Head, (n + 1) / 2, Next, takeSecond);
  Node* merged = nullptr;
  Node** tail = &merged;
  while (first != nullptr && second != nullptr) {
    if (takeSecond(first, second)) {
      *tail = second;
      second = second->*Next;
    } else {
      *tail = first;
      first = first->*Next;
    }
    tail = &((*tail)->*Next);
  }
  *tail = first != nullptr ? first : second;
  return merged;
}

}  // namespace conversion::detail
