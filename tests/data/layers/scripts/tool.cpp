// fixture: a source outside every layer
