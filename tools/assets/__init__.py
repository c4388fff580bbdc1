"""The asset generator of Tovimo Kids, split by kind (see tools/make-assets)."""
