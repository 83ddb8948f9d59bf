// Server entry points of Vectrel.
