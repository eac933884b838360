// Never ends: stopped by the content step budget.
var states = [];
while (true) {}
