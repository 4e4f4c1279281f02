#ifndef POSITION_H
#define POSITION_H

// A terminal cell: x the column, y the row, both from 0 at the top left.
class Position {
 public:
  Position();
  Position(int column, int row);

  int getX() const;
  int getY() const;
  void setX(int newX);
  void setY(int newY);
  void setXY(int newX, int newY);

 private:
  int x;  // column
  int y;  // row
};

#endif
