/*
 * Stores a column and row as given; nothing is range-checked, so negative or off-screen cells are
 * kept.
 */
#include "Position.h"

Position::Position() : x(0), y(0) {}

Position::Position(int column, int row) : x(column), y(row) {}

int Position::getX() const { return x; }

int Position::getY() const { return y; }

void Position::setX(int newX) { x = newX; }

void Position::setY(int newY) { y = newY; }

void Position::setXY(int newX, int newY) {
  x = newX;
  y = newY;
}
