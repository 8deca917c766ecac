/* The shared library is the internal archive linked whole; this file only
   gives the target a source of its own. */
int kessacore_export_anchor_unused;
