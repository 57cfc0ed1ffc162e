/*
 * Supplies the default event handler, which ignores whatever a child reports.
 */
#include "NComponent.h"

void NComponent::handleComponentEvent (NComponent*, int, void*) {}
