import type { ReactNode, SyntheticEvent } from 'react'
import { Button } from '@/components/ui/button'

interface RowActionButtonProps {
  label: string
  onAction: () => void
  className?: string
  children: ReactNode
}

// Neither the click nor a quick double click reaches the row: a double click there opens a diff.
export const keepToControl = (event: SyntheticEvent) => event.stopPropagation()

/** A small icon button of a file row, titled and labelled by the same text. */
export function RowActionButton({ label, onAction, className, children }: RowActionButtonProps) {
  return (
    <Button
      variant="ghost"
      size="icon-xs"
      title={label}
      aria-label={label}
      onClick={(event) => {
        keepToControl(event)
        onAction()
      }}
      onDoubleClick={keepToControl}
      className={className}
    >
      {children}
    </Button>
  )
}
