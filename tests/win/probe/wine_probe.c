/* Exits with the width of a pointer in bits, so the caller sees that this
 * very program ran, and which build it came from. */
int main(void) { return (int)(sizeof(void*) * 8); }
