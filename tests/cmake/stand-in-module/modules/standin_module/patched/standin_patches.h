// The patches applied, in their order.
#define STANDIN_PATCHES "none"
