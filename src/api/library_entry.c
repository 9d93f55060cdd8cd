/* The camera library's own translation unit; every export comes from the api archive linked whole. */
